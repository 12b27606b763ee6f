package tilehost.test;

/** Fields, statics, overloads and failures for the Java interop tests. */
public class Sample {
    public static int counter = 0;
    public static String label = "start";
    public static final Sample shared = new Sample("shared");

    public String name;
    public int count;
    public double ratio = 0.5;
    public boolean flag;

    public Sample() {
        this("unnamed");
    }

    public Sample(String name) {
        this.name = name;
    }

    public static String describe(int value) {
        return "int " + value;
    }

    public static String describe(long value) {
        return "long " + value;
    }

    public static String describe(double value) {
        return "double " + value;
    }

    public static String describe(String value) {
        return "string " + value;
    }

    public static String describe(boolean value) {
        return "boolean " + value;
    }

    public static String describe(Sample value) {
        return "sample " + (value == null ? "null" : value.name);
    }

    public static String echo(String text) {
        return text;
    }

    public static float half(float value) {
        return value / 2;
    }

    public static Sample make(String name) {
        return new Sample(name);
    }

    public static Object nothing() {
        return null;
    }

    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    public String greet(String who) {
        count++;
        return "hello " + who + " from " + name;
    }

    @Override
    public String toString() {
        return "Sample(" + name + ")";
    }
}
