// Korvex: the information window (window 142, class 'IfoW'), as the scanning window makes it:
// a small floating window, hidden until the information tool shows it. Its rows come with the
// window's own work. After the window data: the title column's width and the rows' text traits.
resource 'WIND' (142) { bounds 80, 1080, 380, 1340; proc floatProc; goAway true; title "Information"; }
resource 'PPob' (142, "Information window") {
    object 'IfoW' {
        window { layer floating; attributes floating closeBox titleBar enabled eraseOnUpdate; }
        int16 110, 16002;
    }
}
