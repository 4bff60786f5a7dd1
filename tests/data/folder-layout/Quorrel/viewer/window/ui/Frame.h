#pragma once
#include "Quorrel/viewer/model/Model.h"
