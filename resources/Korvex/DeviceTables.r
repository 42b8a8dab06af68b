// Korvex, the framework: tables the code reads by type and id rather than texts.

// Device type, read field by field by CScanner::GetDeviceType (kind 0 is the model word,
// kinds 1 to 8 the bytes at offsets 4, 6, ... 18).
resource 'LVtp' (128) {
    model 0x5710;           // the Velmora 5710K
    ccdSensor 1;            // kind 1: a CCD sensor (calibration rows, lamp-off timer)
    filmUnit 1;             // kind 2: the film adapter is built in
    filmFrameTables 1;      // kind 3: film frame tables apply
    highBitsOption 1;       // kind 4: 16 bits a channel (gray16, color48) can be chosen
    silentMode 1;           // kind 5: the motor has a quiet mode
    filmSection 1;          // kind 6: the film section and its high-quality row
    noFilmDustRemoval 0;    // kind 7: the infrared channel allows dust removal on film
    filmSizeMenu 0;         // kind 8: the film size menu is 16070
}

// Number parts for StrToDouble: the Roman table, as the Text Utilities answer it for the
// C locale. The decimal point is '.', so the stored settings read the same everywhere.
resource 'NoPt' (200) {
    version 1;
    leftQuote "'"; rightQuote "'"; leadPlacer "^"; leader " "; nonLeader "#"; zeroLead "0";
    percent "%"; plusSign "+"; minusSign "-"; thousands ","; separator ";"; escape "\\";
    decPoint "."; ePlus "E"; eMinus "E";
    pePlus "E+"; peMinus "E-"; peMinusPlus "E"; altNumTable "0123456789";
}
