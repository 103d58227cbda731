XPID 0 // Framework Resources
// The window framework's own table: texts, templates, images and data that
// the shell fetches by item number. Images and data come from this pack.

// Caption buttons, tree rows, menus and popups.
IMAGE 2,"close.bmp"
IMAGE 13,"uplevel.png"
IMAGE 20,"cmenucheck.png"
IMAGE 21,"cmenuctr.png"
IMAGE 28,"nestp.png"
IMAGE 29,"nestm.png"
IMAGE 33,"minimize.bmp"
IMAGE 34,"cmenubkgnd.png"
IMAGE 39,"domax.ico"
IMAGE 40,"dounmax.ico"
IMAGE 44,"markitem.png"
IMAGE 46,"check.png"
IMAGE 67,"cmenubkgnd2.png"
IMAGE 78,"UpArrow.png"
IMAGE 79,"DownArrow.png"
IMAGE 91,"LeftArrow.png"
IMAGE 92,"RightArrow.png"

// The bidirectional class of every character of the basic plane.
DATA 90,"bidiclass.dat"

// Popup menus.
*413,Return
*467,Continue

// Document file dialogs: the type list's last entry.
*430,0-All Files

// Caption-button tooltips.
*460,Close this window
*461,Maximize this window
*462,Minimize this window
*485,Restore this window

// Tag/Value property page: the grid fills the page.
MLTEXT 902
DATAGRID,600,ALL,0,0,0,0,0
END
*

// UI style page: the style list, a sample switch and a redraw button above
// the Tag/Value grid.
MLTEXT 909
LABEL2,-1,PARENT,10,10,70,24,0,"UI Style:",NONE
COMBOBOX,610,PARENT,85,10,200,24,0,0
CHECKBOX,620,PARENT,295,10,110,24,0,"Show sample",NONE
PUSHBUTTON,630,PARENT,415,10,80,24,0,"Redraw",NONE
DATAGRID,600,PARENT,10,44,-10,-10,0
END
*


// Alert, ask, verify and status dialogs.
MLTEXT 119
DIALOG2,900,500,200,"Verify Operation",MODAL
{
IMAGE,500,PARENT,20,54,64,64,0,"",NOFRAME
LABEL2,510,PARENT,120,34,360,100,0,"This operation is dangerous. Are you sure?",WRAP
PUSHBUTTON,520,PARENT,180,160,60,24,0,"Yes",ENDDLG
PUSHBUTTON,521,PARENT,260,160,60,24,0,"No!",ENDDLG
}
END
*

MLTEXT 120
DIALOG2,900,500,200,"Alert Message",MODAL
{
IMAGE,500,PARENT,20,54,64,64,0,"",NONE
LABEL2,510,PARENT,120,34,-20,-44,0,"Alert message",WRAP
PUSHBUTTON,598,PARENT,220,-34,60,24,0,"Ok",ENDDLG
}
END
*

MLTEXT 121
DIALOG2,900,340,200,"Alert Message",MODAL
{
LABEL2,510,PARENT,20,34,-20,-44,0,"Alert message",WRAP
PUSHBUTTON,598,PARENT,140,-34,60,24,0,"Ok",ENDDLG
}
END
*

MLTEXT 133
DIALOG2,800,400,164,"Ask",NONMODAL
{
LABEL2,100,PARENT,10,25,-10,95,0,"Question:",WRAP
EDIT,110,PARENT,10,85,370,24,0,""
PUSHBUTTON,120,PARENT,120,120,120,24,0,"No",NONE
PUSHBUTTON,130,PARENT,260,120,120,24,0,"Yes",NONE
}
END
*

MLTEXT 136
DIALOG2,900,620,400,"Status:",MODAL
{
MLTEXT,500,PARENT,10,26,-10,-10,0
}
END
*

// File-name dialog.
*416,Open
*417,Create
*418,Save
*419,Rename 
*420,Open File
*421,Create New File
*422,Save File As
*423,Rename File
*424,Switch to File (Open new file and close old file)
*431,0+All Drawings

MLTEXT 103
DIALOG2,1200,550,376,"Select File",NONMODAL
{
DIRPATH,1230,PARENT,10,35,-10,24,0
DIRLIST,1240,PARENT,10,70,-10,-76,0
LABEL2,-1,PARENT,10,-66,60,24,0,"File name:",NONE
EDIT,1210,PARENT,90,-66,-110,24,0,"test.txt"
LABEL2,-1,PARENT,10,-34,60,24,0,"FileType:",NONE
COMBOBOX,1220,PARENT,90,-34,-110,24,0,220
PUSHBUTTON,1298,PARENT,-100,-66,-10,24,0,"Do This",NONE
PUSHBUTTON,1299,PARENT,-100,-34,-10,24,0,"Cancel",NONE
}
END
*

MLTEXT 104
DIALOG2,1250,420,164,"Warning: File Already Exists",NONMODAL
{
LABEL2,100,PARENT,10,25,-10,95,0,"The file already exists. Replace it?",WRAP
EDIT,110,PARENT,10,85,370,24,0,""
PUSHBUTTON,120,PARENT,140,120,120,24,0,"Replace",NONE
PUSHBUTTON,130,PARENT,280,120,120,24,0,"Cancel",NONE
}
END
*

// Print dialog.
MLTEXT 114
DIALOG2,800,474,410,"Print: ",MODAL
{
GROUPBOX,-1,PARENT,10,30,450,266,0,"Printer"
LABEL2,-1,PARENT,20,60,75,24,0,"Name:",NONE
PUSHBUTTON,802,PARENT,370,60,80,24,0,"Properties",NONE
LABEL2,-1,PARENT,20,90,60,24,0,"Status:",NONE
LABEL2,803,PARENT,90,90,280,24,0,"<printer status>",NONE
LABEL2,-1,PARENT,20,120,60,24,0,"Type:",NONE
LABEL2,804,PARENT,90,120,280,24,0,"<printer type>",NONE
LABEL2,-1,PARENT,20,150,60,24,0,"Where:",NONE
LABEL2,805,PARENT,90,150,280,24,0,"<printer port>",NONE
LABEL2,-1,PARENT,20,180,69,24,0,"Comment:",NONE
LABEL2,806,PARENT,90,180,280,24,0,"<printer comments>",NONE
GROUPBOX,-1,PARENT,10,204,450,152,0,"Options"
CHECKBOX,811,PARENT,40,230,160,24,0,"Print white as black",NONE
CHECKBOX,810,PARENT,40,260,160,24,0,"Print all black",NONE
CHECKBOX,815,PARENT,40,290,160,24,0,"Print background",NONE
CHECKBOX,816,PARENT,40,320,160,24,0,"Print grid",NONE
RADIOBTN,812,PARENT,200,230,100,24,0,0,"Portrait","",NONE
RADIOBTN,813,PARENT,200,260,100,24,0,1,"Landscape","",NONE
IMAGE,814,PARENT,320,238,32,32,0,"",NONE
PUSHBUTTON,898,PARENT,340,370,50,24,0,"Print",ENDDLG+DEFAULT
PUSHBUTTON,899,PARENT,400,370,50,24,0,"Cancel",ENDDLG
COMBOBOX,820,PARENT,90,60,270,24,0,128
}
END
*

// Find and replace dialogs.
MLTEXT 137
DIALOG2,800,400,140,"Find Text",NONMODAL
{
LABEL2,100,PARENT,10,30,-10,95,0,"Text to find:",WRAP
EDIT,110,PARENT,10,60,370,24,0,""
PUSHBUTTON,120,PARENT,120,100,120,24,0,"Find",NONE
PUSHBUTTON,130,PARENT,260,100,120,24,0,"Find All",NONE
}
END
*

MLTEXT 138
DIALOG2,800,400,210,"Replace Text",NONMODAL
{
LABEL2,100,PARENT,10,30,-10,95,0,"Text to find:",WRAP
EDIT,110,PARENT,10,60,370,24,0,""
LABEL2,101,PARENT,10,100,-10,95,0,"Replace text with:",WRAP
EDIT,111,PARENT,10,130,370,24,0,""
PUSHBUTTON,120,PARENT,120,170,120,24,0,"Replace",NONE
PUSHBUTTON,130,PARENT,260,170,120,24,0,"Replace All",NONE
}
END
*

// Document properties: a property sheet over the document's pages.
*450,Document Properties: %1

MLTEXT 118
DIALOG2,4000,740,420,"Styles and Settings",NONMODAL
{
PSHEET,4001,ALL,0,0,0,0,0,200,LEFT
}
END
*

// Preferences, about and text edit dialogs.
*403,Version: 
*425,About Quorrin
*426,About Quorrin Second Edition
*428,About Velmora
IMAGE 19,"about.bmp"

MLTEXT 112
DIALOG2,700,342,240,"Preferences",NONMODAL
{
GROUPBOX,710,PARENT,10,25,150,90,0,"Right button:"
RADIOBTN,711,PARENT,20,50,130,16,0,0,"Return/Repeat","",NONE
RADIOBTN,712,PARENT,20,70,130,16,0,1,"Circular popup","",NONE
RADIOBTN,713,PARENT,20,90,130,16,0,2,"Standard popup","",NONE
GROUPBOX,720,PARENT,170,25,160,90,0,"Middle button:"
RADIOBTN,721,PARENT,180,50,140,16,0,0,"Dynamic Pan","",NONE
RADIOBTN,722,PARENT,180,70,140,16,0,1,"Wheel Pan & Zoom","",NONE
CHECKBOX,730,PARENT,10,122,290,16,0,"Display main menu bar",NONE
CHECKBOX,731,PARENT,10,144,290,16,0,"Save files in compressed format",NONE
CHECKBOX,732,PARENT,10,166,290,16,0,"Redraw after any editing",NONE
CHECKBOX,733,PARENT,10,188,290,16,0,"Enable object actions",NONE
}
END
*

MLTEXT 111
DIALOG2,800,460,252,"About Program",MODAL
{
IMAGE,500,PARENT,20,54,64,64,0,"",ROUNDED
LABEL2,510,PARENT,100,44,-10,22,0,"A drafting program for plans, sections and details.",NONE
LABEL2,511,PARENT,100,66,-10,22,0,"Free software: see the licence that came with it.",NONE
LABEL2,512,PARENT,100,88,-10,22,0,"Version: 0.00",NONE
LABEL2,513,PARENT,100,110,-10,22,0,"Date: 0.00",NONE
LABEL2,514,PARENT,100,142,-10,22,0,"",NONE
LABEL2,515,PARENT,100,164,-10,22,0,"",NONE
PUSHBUTTON,598,PARENT,190,208,80,26,0,"Ok",ENDDLG
}
END
*

MLTEXT 105
DIALOG2,1800,960,700,"Edit Text",NONMODAL
{
RTEDIT,600,ALL,0,24,333,119,0
}
END
*

// HTML and URL messages: the web control comes from the browser service.
MLTEXT 148
DIALOG2,900,794,535,"HTML Message",MODAL+EMBEDCTLS
{
WEBCTL,500,ALL,1,1,-1,-1,0,""
}
END
*

END
