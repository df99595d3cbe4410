package cradle.test;

import java.util.ArrayList;
import java.util.List;

// What the stand-in host classes received, in order, for the test to read back.
public final class Calls {
    private static final List<String> received = new ArrayList<>();

    public static synchronized void add(String call) { received.add(call); }

    // The calls since the last take, one a line.
    public static synchronized String take() {
        String all = String.join("\n", received);
        received.clear();
        return all;
    }
}
