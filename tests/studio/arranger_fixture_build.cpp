// The arranger's fixture, built into this program too: the studio is opened on the same root screen.
#include "arranger/arranger_fixture.cpp"
