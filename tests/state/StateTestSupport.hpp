#pragma once

// Moved; kept only until the widget tests include the new name.
#include "tests/support/FakeMachine.hpp"
