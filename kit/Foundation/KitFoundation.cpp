// Gives the library a translation unit while its extensions live in their own files.
namespace stv { int kitFoundationAnchor = 0; }
