/* Nothing in zepTrend6.dll runs static constructors: it links no C runtime.
 * The constructor list that ld builds must therefore hold only its two end
 * marks, or an object with a dynamic initialiser would silently stay zero. */
ASSERT(___DTOR_LIST__ - ___CTOR_LIST__ == 8,
       "zepTrend6.dll: an object needs a static constructor, which nothing runs")
