h20874
s 00000/00002/00000
d D 1.2.1.1 93/05/17 10:20:30 dora 4 2
c branch deletes a3 and b1
e
s 00000/00002/00000
d D 1.3 93/05/17 10:20:30 carl 3 2
c trunk deletes a3 and b1
e
s 00002/00000/00003
d D 1.2 93/05/16 09:00:00 bert 2 1
c add b lines
e
s 00003/00000/00000
d D 1.1 93/05/15 08:00:00 anna 1 0
c start
e
u
U
t
T
I 1
a1
a2
D 4
D 3
a3
E 1
I 2
b1
E 3
E 4
b2
E 2
