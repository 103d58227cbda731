XPID 4096 // Drawing Database
// The drawing objects' class labels and the lines of their listings, fetched
// at the plug-in's resource base plus the item number. The paragraph text and
// the sheet index share items 195 and 196, so those two keep the wording
// built into each class.
*100,\n  id=%1 layer=%2 (%3) color=%4 lstyle=%5 (%6) fill=%9 fstyle=%10 (%11)\n
*101,Line
*102,  p1=%1 p2=%2\n
*103,Point
*104,  pt=%1\n
*105,Circle
*106,  center=%1 radius=%2\n
*107,Arc
*108,  center=%1 radius=%2 start=%3 sweep=%4\n
*109,Ellipse
*110,  center=%1 radius=%2 ratio=%3 inclination=%4\n
*111,Elliptical Arc
*112,  center=%1 radius=%2 ratio=%3 inclination=%4 start=%5 sweep=%6\n
*113,Polygon
*114,  %1: %2\n
*115,Path
*116,  %1: %2\n
*117,Spline
*118,  %1 start=%2 end=%3 segments=%4\n
*119,Spline Polygon
*120,  %1 start=%2 end=%3 segments=%4\n
*121,Text
*122,  font=%1 height=%2 bearing=%3 text=%8 at %9\n
*123,Symbol Reference
*124,  name=%1 at=%2 origin=%3\n
*125,3D Line
*126,  p1=%1 p2=%2\n
*137,3D Polygon
*138,  %1: %2\n
*139,3D Path
*140,  %1: %2\n
*141,3D Spline
*142,  %1 start=%2 end=%3 segments=%4\n
*143,3D Spline Polygon
*145,Multi-Polygon
*147,3D Multi-Polygon
*149,Group
*151,  %1: %2\n
*152,  %1\n
*153,Linear Dimension
*157,Symbol Definition
*158,  name=%1 origin=%2\n
*159,Image
*176,Multi-Line Text
*177,  height=%2 text=%8 at %9\n
*180,Object Factory
*182,Calendar
*184,Arrow
*185,  %1: %2\n
*189,Graphic Shape
*191,Shape Connector
*193,\n  id=%1 layer=%2 (%3) color=%4 lstyle=%5 (%6)\n
*197,External Link
*199,Tool Palette
*201,Day Entry
*203,Page
*205,Book
*207,Text Field
*209,Circular Dimension
*211,Angular Dimension
*215,Data Grid
*219,Bezier Curve
*220,  start=%1 end=%2 segments=%3\n
*221,Ordinate Dimension
*222,  bearing=%1 origin=%2 length=%3\n
*223,  offset=%1 leader=%2\n
END
