// Korvex: the information window (window 142, class 'IfoW'), as the scanning window makes it:
// a small floating window, hidden until the information tool shows it. The window builds its
// rows inside the view 'infV' (one row per setting, grouped under separator lines) and grows to
// fit them. After the window data: the title column's width and the rows' text traits.
resource 'WIND' (142) { bounds -30000, -30000, -29700, -29690; proc floatProc; goAway true; title "Information"; }
resource 'PPob' (142, "Information window") {
    object 'IfoW' {
        window { layer floating; attributes floating closeBox titleBar enabled eraseOnUpdate; }
        int16 128, 16018;
        object 'view' {
            pane { id 'infV'; size 298, 300; location 10, 0; bindings left top right; }
            view { }
        }
    }
}

// The rows' texts: small, dark grey titles and values.
resource 'Txtr' (16018, "Information rows") { size 10; justification left; color 0x2222, 0x2626, 0x2E2E; font "Lucida Grande"; }

// The contextual menu of a control-click in the window.
resource 'MENU' (20000, "Information window") { title "Information"; item "Always on Top"; }
