#pragma once
// Registering a material item again after a scene load: from its stored archive path and
// key, with the two usual repairs (a key that another item already holds, or no key at
// all, gets the item a key of its own; a missing archive file makes the user choose
// another one), and the conversion of an item of the older release, whose archive path
// lies in its legacy record. New keys and paths are left in the item's channels.

#include <string>

#include "zolt/sdk.h"

class ParvexData;

// The legacy record behind the item's "Vdl.InternalData"; null when it holds none.
ParvexData* legacyRecord(const CZtUser_Item& item);

// Registers the item under key from the archive at path: 0 when the item ends up
// registered (under a fresh key when key is empty or held by another item), 0x80000000
// otherwise (an invalid archive, a cancelled file choice). Throws 0x80000017 when no
// scene is current.
unsigned prepareParvex(CZtUser_Item item, std::string key, std::string path);

// Tells the user that the archive at path is missing (message 1002) and asks for another
// one, which is registered under key and, once registered, stored in "pvxPath". Answers
// the registration's load result, or 0x80000000 when the message cannot be shown, the
// user cancels or chooses a path with a zero byte (logged with the reason); the stored
// path is kept then. Throws 0x80000000 when the item has no
// "pvxPath".
unsigned selectDifferentPVXARFile(CZtUser_Item item, const std::string& key, const std::string& path);

// Converts an item of the older release: a new key, the legacy record's archive path
// (asking once for another file when it is missing), the registration and a refresh.
// 0 when the item ends up registered; 0x80000000 otherwise. The key and path passed in
// are not used.
unsigned upgradeFrom701(CZtUser_Item item, std::string key, std::string path);

// True when the item's "Vdl.InternalData" holds a legacy record that names an archive:
// an item of the older release that upgradeFrom701 can convert.
bool hasLegacyRecord(const CZtUser_Item& item);
