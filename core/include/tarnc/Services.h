#pragma once

#include "tarnc/ObjectModel.h"
