h15253
s 00001/00000/00001
d D 1.2 26/12/21 23:54:40 eve 2 1
m  @mr1
m mr@2
c  first @ comment
c
c after an empty line
e
s 00002/00000/00000
d D 1.1 69/01/01 00:00:00 eve 1 0
c
c @start
e
u
U
f e 0
t
 @ description @@
T
I 1
x@y
@@
E 1
I 2
@ added
E 2
