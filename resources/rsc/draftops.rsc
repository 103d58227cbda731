XPID 4098 // Edit and dimension commands
// The edit and dimension commands' prompts, fetched at the plug-in's
// resource base plus the item number; %1 is the value shown as default.
*2,Entities to copy:
*3,Number of columns <%1>:
*4,Number of rows <%1>:
*5,Base point:
*6,Offset point:
*7,Copies per ring <%1>:
*8,Number of rings <%1>:
*9,Centre <%1>:
*11,Angle reference point, or the angle step <%1>:
*12,Angle point:
*13,Ring reference point:
*14,Ring offset point, or the ring spacing:
*15,Place the part:
*16,Insertion point:
*17,Part file
*22,Pick a circle:
*23,Bend point:
*24,Leader end:
*25,First point (Enter to pick a segment):
*26,Second point:
*27,Pick a segment:
*28,Place the dimension (Shift places the text):
*29,Vertex:
*30,First leg point:
*31,Second leg point:
*32,Arc radius point:
*33,Pick the first entity:
*34,Pick the second entity:
*35,Entities to connect:
*36,Move from point:
*37,Move to point:
*38,Reference direction point:
*39,Target direction point:
*40,Datum point (Enter to finish):
*41,Origin point:
END
