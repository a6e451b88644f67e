// The stage tests' shared support (fresh run, scripted input, trace and log capture), built into
// this test program as well.
#include "tests/game/stage/stage_test_support.cpp"
