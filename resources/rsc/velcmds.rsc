XPID 4101 // Drawing Commands
// The drawing commands' prompts, fetched at the plug-in's resource base
// plus the item number.
*1,First point:
*2,Next point:
*3,Centre point:
*4,Point on the circle:
*5,Diameter:
*6,Radius:
*7,First point on the circle:
*8,Second point on the circle:
*9,Third point on the circle:
*10,Start point:
*11,End point:
*12,End of the major axis:
*13,Point that fixes the minor axis:
*14,Point to place:
*15,Point that gives the direction of the normal:
*17,First corner:
*18,Opposite corner:
*19,Number of sides <%1>:
*20,Vertex of the polygon:
*21,First point of the arc:
*22,Second point of the arc:
*23,End point of the arc:
*24,Point on the arc:
*25,Tilt angle:
*26,Direction of the major axis:
*27,Major radius:
*28,Minor radius:
*47,Text:
*48,Type the text (Shift+Enter ends):
*52,Width:
*53,Height:
*63,First corner of the page area:
*64,Opposite corner of the page area:
*65,Tag name:
*71,Width of the double line <%1>:
*72,Middle of a side of the polygon:
*87,Place the text:
END
