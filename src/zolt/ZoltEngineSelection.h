#pragma once
// The choice of engine, made once per process when the registry is first used.

// Reads the host user value "parvex.engine": for 1 it asks the user (message 1010) and
// loads the GPU engine library from the kit folder; on a refusal or a failed load it
// writes 0 back and logs an error. Hands the library, or none for the linked CPU engine,
// to the registry; a failed hand-over shows message 1005.
void initParvexEngine();
