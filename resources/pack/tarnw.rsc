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

END
