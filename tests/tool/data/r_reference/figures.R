# Writes figures.txt, the figures of R that the tool's tests compare with.
# regress: lm() of Anscombe's first set (../anscombe1.csv, y on x) and of the
# pairs of ../pairs.csv without batch B (height on width, fitted to the
# remaining rows alone), with Durbin-Watson d = sum(diff(e)^2) / sum(e^2) over
# the residuals of that fit in row order, as lmtest::dwtest computes it.
# ellipse: the F quantile and the scale of the 95 % prediction ellipse of all
# pairs of ../pairs.csv, with the means, standard deviations and correlation
# that place it.
#
#   Rscript figures.R
options(digits = 17)
figures <- function(name, fit) {
  s <- summary(fit)
  k <- s$coefficients
  e <- residuals(fit)
  c(sprintf("%s.intercept_p %.17g", name, k[1, 4]),
    sprintf("%s.slope_p %.17g", name, k[2, 4]),
    sprintf("%s.adj_r_squared %.17g", name, s$adj.r.squared),
    sprintf("%s.durbin_watson_d %.17g", name, sum(diff(e)^2) / sum(e^2)))
}
anscombe <- read.csv("../anscombe1.csv")
pairs <- read.csv("../pairs.csv")
n <- nrow(pairs)
f <- qf(0.95, 2, n - 2)
ellipse <- c(f_critical = f, scale = 2 * (n^2 - 1) * f / (n * (n - 2)),
             mean_x = mean(pairs$width), mean_y = mean(pairs$height),
             sd_x = sd(pairs$width), sd_y = sd(pairs$height),
             correlation = cor(pairs$width, pairs$height))
writeLines(c(figures("anscombe1", lm(y ~ x, anscombe)),
             figures("pairs_without_b", lm(height ~ width, subset(pairs, batch != "B"))),
             sprintf("pairs_ellipse_95.%s %.17g", names(ellipse), ellipse)),
           "figures.txt")
