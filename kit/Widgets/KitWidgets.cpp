// Gives the library a translation unit while its components live in their own files.
namespace stv { int kitWidgetsAnchor = 0; }
