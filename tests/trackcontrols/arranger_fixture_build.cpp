// The arranger's fixture, built into this program too: the controls are driven on the same root screen.
#include "arranger/arranger_fixture.cpp"
