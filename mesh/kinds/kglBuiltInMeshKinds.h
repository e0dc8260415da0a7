// The mesh kinds' registrations, made when the program starts: non-zero once made. A program
// reads the constant to keep them (its start function does; so do tests of a whole program).
#pragma once

extern "C" const int kglBuiltInMeshKindsNamed;
