// Korvex: what the window toolkit draws with.
//
// The tab-parts picture (pictures/make_tab_parts.py draws it): the curved ends of large tabs,
// horizontal (pieces 0, 1) and turned for vertical tabs (3, 4), their shadows (2, 5, 6), the
// panel corners (7 to 10), the cell of a thumbnail frame's corner (11) and the corners'
// shadows (12 to 14), black on white with grey edges; colours are painted through it as a mask.
resource 'PICT' (16100, "Tab parts") { png "pictures/tab-parts.png"; }

// The status bar's data size: as it stands (130), and at 100 MB or more (131).
resource 'Txtr' (130, "Data size") { size 10; justification left; color 0x2222, 0x2222, 0x2222; font "Lucida Grande"; }
resource 'Txtr' (131, "Large data size") { size 10; justification left; color 0xCCCC, 0x1111, 0x1111; font "Lucida Grande"; }

// Titles of the film thumbnail tabs: light on the dark thumbnail strip.
resource 'Txtr' (16012, "Thumbnail tabs") { size 10; justification center; color 0xEEEE, 0xEEEE, 0xEEEE; font "Lucida Grande"; }

// Titles of the tabs and group boxes of the windows.
resource 'Txtr' (16011, "Tab titles") { size 11; justification center; color 0x1111, 0x1111, 0x1111; font "Lucida Grande"; }
