// What the surface window test draws with: the size box's colour icon, the move cursor and the
// traits of its texts.
resource 'cicn' (19000, "size box") { png "size-box.png"; }

resource 'CURS' (16009, "move") {
    row ".......#........", "......###.......", ".....#####......", ".......#........";
    row "...#...#...#....", "..##...#...##...", ".###########....", "..##...#...##...";
    row "...#...#...#....", ".......#........", ".....#####......", "......###.......";
    row ".......#........", "................", "................", "................";
    hotspot 6, 7;
}

resource 'Txtr' (16010, "body") { size 12; font "Geneva"; color 0x2222, 0x2222, 0x4444; }
