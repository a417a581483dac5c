// Test support is mostly header-only; this unit gives the library a body.
#include "support/fake_clock.h"
#include "support/fake_stores.h"
