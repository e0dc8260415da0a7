// Registration of the transform, align and object tools with the tool registry. Called once
// by the program's start (and by tests that want the real tools):
//   kglSetTransformToolFactories();
#pragma once

void kglSetTransformToolFactories();
