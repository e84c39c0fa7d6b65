// tolmach: converts SCCS history files into archives.
#include "sccs/sccs_driver.h"

int main(int argc, char **argv)
{
    return tolmach_run(argc, argv);
}
