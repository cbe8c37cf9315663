// The widget fixture of the interface's tests, built into this program too.
#include "ui/widget_fixture.cpp"
