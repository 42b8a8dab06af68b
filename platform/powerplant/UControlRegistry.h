// Registers the class library's Appearance controls and their implementations in the class
// table, so 'PPob' streams can name them.
#pragma once

class UControlRegistry {
public:
    static void RegisterAMClasses();
};
