#pragma once
// The choice of engine, made once per process when the registry is first used, and the
// two steps the engine switch command shares with it.

class CZtUser_StdDialogService;

// Writes the choice (1: the GPU engine, anything else: the CPU engine) into the host user
// value "parvex.engine".
void recordEngineChoice(int engine);

// Asks the user before the GPU engine is used (message 1010); true when accepted.
bool askForGpuEngine(CZtUser_StdDialogService& dialogs);

// Reads the host user value "parvex.engine": for 1 it asks the user (message 1010) and
// loads the GPU engine library from the kit folder; on a refusal or a failed load it
// writes 0 back and logs an error. Hands the library, or none for the linked CPU engine,
// to the registry; a failed hand-over shows message 1005.
void initParvexEngine();
