// The embedded resources are registered by the object library Qt generates; this file only
// gives the library a translation unit of its own.
namespace stv { int resourcesAnchor = 0; }
