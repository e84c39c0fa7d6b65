h10267
s 00002/00002/00006
d D 1.2.1.1 92/02/10 11:20:00 carol 4 2
c French greeting, on a branch.
e
s 00006/00001/00007
d D 1.3 94/11/20 08:05:41 alice 3 2
c Greet every name given.
c Mail addresses like user@host work too.
e
s 00003/00002/00005
d D 1.2 91/07/02 16:45:03 bob 2 1
c Greet the name given as argument.
e
s 00007/00000/00000
d D 1.1 89/03/14 09:12:30 alice 1 0
c First version of the greeting.
e
u
U
f b
f e 0
t
A greeting program, kept with SCCS.
Used to show how tolmach converts a history.
T
I 1
#include <stdio.h>

D 2
int main(void)
E 2
I 2
D 4
/* Greets whoever is named on the command line. */
E 4
I 4
/* Greets whoever is named on the command line, in French. */
E 4
int main(int argc, char **argv)
E 2
{
D 2
    printf("hello\n");
E 2
I 2
D 3
D 4
    printf("hello, %s\n", argc > 1 ? argv[1] : "world");
E 2
E 3
I 3
    int i;

    if (argc < 2)
        printf("hello, world\n");
    for (i = 1; i < argc; i++)
        printf("hello, %s\n", argv[i]);
E 3
E 4
I 4
    printf("bonjour, %s\n", argc > 1 ? argv[1] : "tout le monde");
E 4
    return 0;
}
E 1
