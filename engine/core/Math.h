#pragma once
// Vectors, rotations and colours in the engine's conventions: left-handed, Y up, Euler angles in
// degrees applied Z, then X, then Y.
#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
