#pragma once

// Registers the checks of moves between documents: the memory a long-lived document's history keeps
// for moves that took barcodes out of many large documents, which then close (their trees must go
// with them), and for a group moved again and again; and the time of a discard that sends many
// barcodes back.
void registerUndoBenchmarks();

// The barcodes one discard sends back, in the two sizes whose times are compared.
inline constexpr int discardReturningSmall = 10'000;
inline constexpr int discardReturningLarge = 20'000;
