// Gives the engine library a translation unit while its classes live in their own files.
namespace stv { int engineAnchor = 0; }
