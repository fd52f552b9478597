#pragma once

// Registers the checks of moves between documents: the memory a long-lived document's history keeps
// for moves that took barcodes out of many large documents, which then close (their trees must go
// with them), and for a group or a selection moved again and again; and the time of a discard that
// sends many barcodes back; and the drop of one group's barcodes onto another document's group, its
// Undo and its Redo, in the trees alone, also where another document broke the run since or the
// barcodes came out of many groups.
void registerUndoBenchmarks();

// The steps of a drop between documents, measured in the trees alone at two sizes whose times are
// compared ("<prefix><step>/<count>").
enum class EngineMoveStep { Drop, Undo, Redo };
inline constexpr const char* engineMovePrefix = "document/move-engine/";
inline constexpr int engineMoveSmall = 10'000;
inline constexpr int engineMoveLarge = 40'000;
// Steps at the same sizes on runs that are no longer whole: the Undo of a drop and of an insertion
// after another document dropped an entry into the run's middle, and the Undo and Redo of a drop of
// one barcode out of each of that many groups.
inline constexpr const char* engineMoveScatteredSteps[] = {"undo-broken-drop", "undo-broken-insertion",
                                                           "undo-many-groups", "redo-many-groups"};

// Discards at the same sizes: A's whole Don't Save bringing back a selection that B's Undo returned
// (every barcode of a group, every other one); B's Undo of a drop of every other barcode; and the end
// of a discard, timed alone, that asks for each of that many new barcodes whether a kept document's
// move carried it, after a session of single-barcode drags.
inline constexpr const char* engineMoveDiscardSteps[] = {"dont-save-returned-run", "dont-save-returned-interleaved",
                                                         "undo-interleaved", "discard-end-new-barcodes"};
// The give-back's second look, sending away that many returned barcodes whose making was thrown away.
inline constexpr const char* secondLookStep = "second-look";
inline constexpr int secondLookSmall = 8'000;
inline constexpr int secondLookLarge = 32'000;
// The end of a discard at 10,000 new barcodes after that many drags of the session.
inline constexpr const char* exemptionByMovesStep = "discard-end-after-drags";
inline constexpr int exemptionDragsSmall = 250;
inline constexpr int exemptionDragsLarge = 1'000;

// The barcodes one discard sends back, in the two sizes whose times are compared.
inline constexpr int discardReturningSmall = 10'000;
inline constexpr int discardReturningLarge = 20'000;
