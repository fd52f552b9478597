#pragma once

// Registers the memory check of moves between documents: a long-lived document's history keeps the
// moves that took one barcode out of each of many large documents, which then close; their trees
// must go with them.
void registerUndoBenchmarks();
