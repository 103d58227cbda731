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
*31,Pick entities to scale:
*32,Scale factor <%1>:
*33,Base point:
*34,Pick entities to rotate:
*35,Rotation angle <%1>:
*36,Base point of the rotation:
*37,Point on the rotation axis:
*38,Line colour:
*39,Pick entities to change:
*40,Second point (direction from):
*41,Third point (direction to):
*45,First point of the image:
*46,Right side of the image:
*47,Text (a space ends it, MTEXT takes spaces):
*48,Type the text (Shift+Enter ends):
*49,Symbol name:
*50,Symbol origin:
*51,Name of the symbol to delete:
*52,Width:
*53,Height:
*54,Pick the prototype:
*55,Pick the object to show:
*56,Window of the first cell:
*57,Insertion point:
*58,Scale:
*59,Rotation:
*60,First link point:
*61,Second link point:
*62,Name of the symbol to place:
*63,First corner of the page area:
*64,Opposite corner of the page area:
*65,Tag name:
*66,Pick entities to snap to the grid:
*67,Pick entities for the image:
*68,Pick entities to move:
*69,Reference entity to place them above:
*70,Reference entity to place them below:
*71,Width of the double line <%1>:
*72,Middle of a side of the polygon:
*73,Insertion point:
*74,Corner of the box:
*75,Sheet:
*76,Target point:
*77,First point of the mirror line:
*78,Second point of the mirror line:
*79,Sheet to delete:
*80,Pick entities to copy:
*83,Fill colour:
*84,Line style:
*85,Fill style:
*86,Layer:
*87,Place the text:
*89,Line width:
// The sheet dialogs' templates: 110 the name field or the sheet list,
// 120 cancels, 130 and 140 answer.
MLTEXT 81
DIALOG2,2081,400,150,"New Sheet",NONMODAL
{
LABEL2,-1,PARENT,10,30,-10,24,0,"Name of the new sheet:",NONE
EDIT,110,PARENT,10,60,-10,24,0,""
PUSHBUTTON,120,PARENT,10,110,110,24,0,"Cancel",NONE
PUSHBUTTON,130,PARENT,140,110,110,24,0,"Insert Before",NONE
PUSHBUTTON,140,PARENT,270,110,110,24,0,"Add After",NONE
}
END
*

MLTEXT 82
DIALOG2,2082,400,150,"Rename Sheet",NONMODAL
{
LABEL2,-1,PARENT,10,30,-10,24,0,"New name of the current sheet:",NONE
EDIT,110,PARENT,10,60,-10,24,0,""
PUSHBUTTON,120,PARENT,140,110,110,24,0,"Cancel",NONE
PUSHBUTTON,130,PARENT,270,110,110,24,0,"Rename",NONE
}
END
*

MLTEXT 88
DIALOG2,2088,300,400,"Order of the Sheets",NONMODAL
{
LABEL2,-1,PARENT,10,30,-10,24,0,"Drag the sheets into their order:",NONE
LISTBOX,110,PARENT,10,60,-10,-50,0
PUSHBUTTON,120,PARENT,60,-40,110,24,0,"Cancel",NONE
PUSHBUTTON,130,PARENT,180,-40,110,24,0,"Apply",NONE
}
END
*
END
