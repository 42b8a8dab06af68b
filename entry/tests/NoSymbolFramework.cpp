// A framework executable that loads but exports no entry table: the data source must refuse it.
extern "C" {
__attribute__((visibility("default"))) int KorvexWithoutEntryTable = 1;
}
