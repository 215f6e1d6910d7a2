// A library that needs another one from its own folder (libktestdep.so, found through $ORIGIN alone).
extern "C" int ktestdep_answer();

extern "C" int ktestneeds_answer()
{
    return ktestdep_answer() + 1;
}
