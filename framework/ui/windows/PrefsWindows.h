// Registration of the preferences window's classes with the class library.
#pragma once

// The preferences window ('preW'), its sound panel ('SndD') and the scanner test ('tsSn').
void RegisterPrefsWindowClasses();
