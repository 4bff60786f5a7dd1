#pragma once
#include "Quorrel/viewer/window/ui/Frame.h"
