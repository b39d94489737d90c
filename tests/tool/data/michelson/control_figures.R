# Writes michelson.csv, a process store's CSV of Michelson's 1879
# measurements of the speed of light (R's datasets::morley: 5 experiments of
# 20 runs, in km/s above 299000), as 20 subgroups of 5 consecutive runs with
# interval keys 0 to 19, and figures.txt, the control-chart figures that the
# tool's tests compare with. The time stamps are placeholders, one hour apart.
#
#   Rscript control_figures.R
options(digits = 17)
x <- morley$Speed
subgroup <- (morley$Expt - 1) * 4 + (morley$Run - 1) %/% 5
n <- tapply(x, subgroup, length)
s <- tapply(x, subgroup, sd)
xbar <- tapply(x, subgroup, mean)

# Pooled within-subgroup standard deviation with d = sum(n - 1) degrees of
# freedom, made unbiased by c4(d + 1).
c4 <- function(m) sqrt(2 / (m - 1)) * exp(lgamma(m / 2) - lgamma((m - 1) / 2))
d <- sum(n - 1)
pooled <- sqrt(sum((n - 1) * s^2) / d)
sigma_pooled <- pooled / c4(d + 1)
grand_mean <- mean(x)

# Individuals: average moving range of the 100 values in order over d2 = 1.128.
average_moving_range <- mean(abs(diff(x)))
sigma_moving_range <- average_moving_range / 1.128

lines <- c("characteristic,1,light_speed,km/s above 299000,,,,,792.458",
           "definition,1,1,variables")
for (g in 0:19) {
  lines <- c(lines, sprintf("subgroup,%d,1,1,%d,5,2024-01-01T%02d:00:00", g + 1, g, g))
  values <- x[subgroup == g]
  for (p in seq_along(values)) {
    lines <- c(lines, sprintf("value,%d,%d,0,%d", g + 1, p, values[p]))
  }
}
writeLines(lines, "michelson.csv")

figures <- c(
  sprintf("grand_mean %.17g", grand_mean),
  sprintf("pooled_sd %.17g", pooled),
  sprintf("degrees_of_freedom %d", d),
  sprintf("c4 %.17g", c4(d + 1)),
  sprintf("sigma_pooled %.17g", sigma_pooled),
  sprintf("ucl_n5 %.17g", grand_mean + 3 * sigma_pooled / sqrt(5)),
  sprintf("lcl_n5 %.17g", grand_mean - 3 * sigma_pooled / sqrt(5)),
  sprintf("ucl_n10 %.17g", grand_mean + 3 * sigma_pooled / sqrt(10)),
  sprintf("lcl_n10 %.17g", grand_mean - 3 * sigma_pooled / sqrt(10)),
  sprintf("average_moving_range %.17g", average_moving_range),
  sprintf("sigma_moving_range %.17g", sigma_moving_range),
  sprintf("ucl_individuals %.17g", grand_mean + 3 * sigma_moving_range),
  sprintf("lcl_individuals %.17g", grand_mean - 3 * sigma_moving_range),
  sprintf("subgroups_beyond_limits_n5 %s",
          paste(which(xbar > grand_mean + 3 * sigma_pooled / sqrt(5) |
                      xbar < grand_mean - 3 * sigma_pooled / sqrt(5)), collapse = " ")))
writeLines(figures, "figures.txt")
