/*
 * Passes the arguments to vandrel_main, whose result becomes the exit status.
 */
#include "vandrel/driver.h"

int main(int argc, char *argv[])
{
    return vandrel_main(argc, argv);
}
