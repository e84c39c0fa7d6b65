// birrow: converts PVCS archives into archives.
#include "pvcs/pvcs_driver.h"

int main(int argc, char **argv)
{
    return birrow_main(argc, argv);
}
