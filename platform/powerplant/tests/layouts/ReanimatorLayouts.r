// Layouts the reanimator tests build: a window with nested views, broadcasters, a commander
// pane and attachments; a view for CreateView; a layout that is no window.
resource 'WIND' (400) { bounds 60, 80, 360, 580; goAway true; visible true; title "Reanimated"; }

resource 'PPob' (400, "Reanimated window") {
    object 'wind' {
        window { attributes titleBar closeBox targetable enabled eraseOnUpdate; minimum 200, 150; userCon 5; }
        object 'tCol' {
            pane { id 'Red '; size 100, 60; location 10, 10; userCon 11; }
            rgb 0xFFFF, 0, 0;
        }
        object 'tVue' {
            pane { id 'Box1'; size 300, 200; location 150, 20; bindings right bottom; }
            view { image 600, 400; scroll 20, 10; }
            rgb 0xC000, 0xC000, 0xFFFF;
            object 'tCol' {
                pane { id 'Grn '; size 80, 40; location 30, 20; }
                rgb 0, 0xC000, 0;
                object 'tAtt' { attachment { message 812; executeHost false; } int32 2; }
            }
            object 'tBrd' { pane { id 'Btn1'; size 60, 20; location 40, 100; } }
            object 'tCmd' { pane { id 'Cmdr'; size 10, 10; location 200, 150; visible false; } }
        }
        comment "a broadcaster outside the view";
        object 'tBrd' { pane { id 'Btn2'; size 60, 20; location 10, 250; enabled false; } }
        object 'tAtt' { attachment { message 4; } int32 1; }
    }
}
resource 'RidL' (400) { pane 'Btn1', 'Btn2'; }
resource 'RidL' (401) { pane 'Btn1', 'Red ', 'None'; }
resource 'RidL' (402) { int16 3; int32 'Btn1'; }   // counts three ids, holds one

resource 'PPob' (410, "Section") {
    object 'tVue' {
        pane { id 'Sect'; size 200, 50; location 0, 30; }
        view { }
        rgb 0, 0, 0;
        object 'tCmd' { pane { id 'SCmd'; size 30, 10; location 5, 5; } }
    }
}

resource 'PPob' (420, "No window") {
    object 'tCol' { pane { size 5, 5; superView none; } rgb 0, 0, 0; }
}
