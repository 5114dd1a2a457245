// The four process-wide pools of the script engine's small records: argument links,
// variables, values and command nodes. Made on first use and kept for the whole run;
// each record's header ties its size to its pool's block with a static_assert.
#pragma once

#include "lib/blockpool.h"

// Block sizes fit the records with 64-bit pointers; each size is a pool of its own.
constexpr int kBlocksPerChunk = 4096;
constexpr int kArgLinkBlockSize = 16;   // ScriptArgLink: next link, value
constexpr int kVariableBlockSize = 24;  // ScriptVariable: kind, hash, name, value
constexpr int kValueBlockSize = 32;     // ScriptValue: kind, text
constexpr int kNodeBlockSize = 64;      // ScriptStateNode_App

BlockPool& ArgLinkPool();
BlockPool& VariablePool();
BlockPool& ValuePool();
BlockPool& NodePool();
