// match_state.h: a match's whole state, saved and put back: every seat's record and what it
// carries between frames, the bonuses, the clouds, the clock, the limits and the random generator.
// A network match keeps its recent frames' states so that it can go back to one when another
// peer's controls for it turn out other than it guessed. The sound player's slots for looping
// sounds are kept too: an engine that starts records the slot it got. (The sounds themselves are
// not: what is heard when a match goes back is the caller's business.) The bytes are for this process only: they
// are the structures as they lie in memory, never written to a file or sent.
#pragma once

#include <string>
#include <string_view>

class TMatch;

std::string SaveMatchState(const TMatch& match);
// False, with the match untouched, for bytes saved from a match of other seats (or none at all).
bool LoadMatchState(TMatch& match, std::string_view state);
