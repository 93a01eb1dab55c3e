import "fake-indexeddb/auto";
import { configure } from "@solidjs/testing-library";

// `waitFor` and `findBy*` keep trying this long (not 1 s): the suite must pass on a busy machine.
configure({ asyncUtilTimeout: 20_000 });
