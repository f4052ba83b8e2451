/*
 * Holds the class macro that TTestGridEh needs outside its header.
 */
#include "TestTmpDir.h"
#include "GridTestUtil.h"

QUILLA_IMPLEMENT_CLASS(TTestGridEh)
