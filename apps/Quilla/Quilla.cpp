// The point-of-sale program.
#include "UQuillaMain.h"

int main() { return QuillaMain(); }
