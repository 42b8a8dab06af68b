// A dialog with its default, cancel and a third button, and a dialog without buttons.
resource 'WIND' (430) { bounds 100, 100, 220, 400; proc movableDBoxProc; title "Dialog"; }

resource 'PPob' (430, "Dialog") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'OKbt', 'Cncl';   // default and cancel buttons
        object 'tPsh' { pane { id 'OKbt'; size 70, 20; location 210, 80; } int32 900; pstring "OK"; }
        object 'tPsh' { pane { id 'Cncl'; size 70, 20; location 130, 80; } int32 901; pstring "Cancel"; }
        object 'tPsh' { pane { id 'Othr'; size 70, 20; location 10, 80; } int32 'Othr'; pstring "Other"; }
    }
}
resource 'RidL' (430) { pane 'Othr'; }

resource 'WIND' (431) { bounds 100, 100, 160, 300; proc movableDBoxProc; title "Bare"; }
resource 'PPob' (431, "Dialog without buttons") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled; }
        int32 'OKbt', 0;        // names a button it does not have
    }
}
