// diffb -n FILE1 FILE2: the byte-counted edit script from FILE1 to FILE2.
#include <cstdio>

#include "diffb/diffb_cli.h"

int main(int argc, char **argv)
{
    static char out_buffer[1 << 16];
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    return diffb_run(argc, argv, stdout, stderr);
}
