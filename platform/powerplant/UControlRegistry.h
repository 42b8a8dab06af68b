// Registers the class library's Appearance controls and their implementations in the class
// table, so 'PPob' streams can name them.
#pragma once

class UControlRegistry {
public:
    // The controls (push, check box, radio, bevel, icon, static text, edit text, pop-up,
    // slider, little arrows, progress bar, separator, tabs, scroll bar) and the implementation
    // ids they name: the Control Manager's for all, and the drawn bevel button ('gbbt').
    static void RegisterAMClasses();
};
